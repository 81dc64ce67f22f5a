#pragma once

#include <string>
#include <vector>

#include "foundation/CWString.h"
#include "inventory/InventoryLog.h"

// Collects the inventory's debug-log lines for the life of the object.
class InventoryLogCapture {
public:
    struct Line {
        InventoryLogKind kind;
        std::string text;  // narrow (ANSI) form
        unsigned lastError;
    };

    InventoryLogCapture()
    {
        m_previous = HD_SetInventoryLogSink([this](InventoryLogKind kind, const std::u16string& line, unsigned error) {
            lines.push_back({kind, CWString(line).GetNarrowString(), error});
        });
    }
    ~InventoryLogCapture() { HD_SetInventoryLogSink(m_previous); }
    InventoryLogCapture(const InventoryLogCapture&) = delete;
    InventoryLogCapture& operator=(const InventoryLogCapture&) = delete;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    // Whether some line holds `text` anywhere.
    bool Mentions(const std::string& text) const
    {
        for (const Line& line : lines) {
            if (line.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<Line> lines;

private:
    InventoryLogSink m_previous;
};
