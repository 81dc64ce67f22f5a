#pragma once

// Package folders in memory behind CPackageFolders: Windows paths (matched ignoring ASCII case)
// to folders of files, each file's bytes as given. Opens are counted.
//
//   FakePackageFolders folders;
//   folders.SetFile("C:\\Program Files\\WindowsApps\\App_1.0.0.0_x64__abc", "AppxManifest.xml", xml);

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "package/PackageReader.h"
#include "platform/PackageFolders.h"

class FakePackageFolders : public CPackageFolders {
public:
    using Folder = std::map<std::string, std::string>;  // relative path ('/') -> bytes
    struct State {
        std::map<std::u16string, Folder> folders;
        int opens = 0;
    };

    FakePackageFolders() : state(std::make_shared<State>()) {}
    explicit FakePackageFolders(std::shared_ptr<State> shared) : state(std::move(shared)) {}

    void SetFile(const std::u16string& folder, const std::string& path, const std::string& bytes)
    {
        state->folders[Fold(folder)][path] = bytes;
    }
    void SetFile(const std::string& folder, const std::string& path, const std::string& bytes)
    {
        SetFile(std::u16string(folder.begin(), folder.end()), path, bytes);
    }

    std::unique_ptr<package::PackageFiles> Open(const std::u16string& path) override
    {
        ++state->opens;
        std::u16string key = Fold(path);
        while (!key.empty() && key.back() == u'\\')
            key.pop_back();
        const auto found = state->folders.find(key);
        if (found == state->folders.end())
            return nullptr;
        return std::make_unique<Files>(found->second);
    }

    std::shared_ptr<State> state;

private:
    class Files : public package::PackageFiles {
    public:
        explicit Files(const Folder& folder) : m_folder(folder) {}
        bool Read(const std::string& path, size_t limit, std::string& bytes, std::string& reason) override
        {
            bytes.clear();
            const auto found = m_folder.find(path);
            if (found == m_folder.end()) {
                reason = "missing";
                return false;
            }
            if (found->second.size() > limit) {
                reason = "too large";
                return false;
            }
            bytes = found->second;
            return true;
        }
        std::vector<std::string> List(const std::string& folder) override
        {
            std::vector<std::string> names;
            const std::string prefix = folder.empty() ? std::string() : folder + "/";
            for (const auto& [path, bytes] : m_folder) {
                if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos)
                    names.push_back(path.substr(prefix.size()));
            }
            return names;
        }

    private:
        Folder m_folder;
    };

    static std::u16string Fold(std::u16string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
        return text;
    }
};
