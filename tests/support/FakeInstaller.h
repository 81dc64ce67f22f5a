#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/CMSIWrapper.h"

// An installer database of products with their properties. A property stored as a failure code
// (`failures`) fails with it; a missing property fails with ERROR_UNKNOWN_PROPERTY.
class FakeInstaller : public CMSIWrapper {
public:
    struct Product {
        std::u16string code;
        std::map<std::u16string, std::u16string> properties;
        std::map<std::u16string, UINT> failures;
        INSTALLSTATE state = INSTALLSTATE_DEFAULT;
    };

    explicit FakeInstaller(std::vector<Product> products, UINT endResult = ERROR_NO_MORE_ITEMS)
        : m_products(std::move(products)), m_endResult(endResult)
    {
    }

    UINT MsiEnumProductsW(DWORD index, LPWSTR buffer) override
    {
        if (index >= m_products.size())
            return m_endResult;
        Copy(m_products[index].code, buffer, 39);
        return ERROR_SUCCESS;
    }

    UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD length) override
    {
        const Product* p = Find(product);
        if (!p)
            return ERROR_UNKNOWN_PRODUCT;
        const std::u16string name(reinterpret_cast<const char16_t*>(property));
        if (auto failure = p->failures.find(name); failure != p->failures.end())
            return failure->second;
        auto found = p->properties.find(name);
        if (found == p->properties.end())
            return ERROR_UNKNOWN_PROPERTY;
        if (found->second.size() + 1 > *length) {
            *length = static_cast<DWORD>(found->second.size());
            return ERROR_MORE_DATA;
        }
        Copy(found->second, value, *length);
        *length = static_cast<DWORD>(found->second.size());
        return ERROR_SUCCESS;
    }

    INSTALLSTATE MsiQueryProductStateW(LPCWSTR product) override
    {
        const Product* p = Find(product);
        return p ? p->state : INSTALLSTATE_UNKNOWN;
    }

private:
    static void Copy(const std::u16string& text, LPWSTR buffer, DWORD capacity)
    {
        auto* out = reinterpret_cast<char16_t*>(buffer);
        const size_t n = std::min<size_t>(text.size(), capacity - 1);
        text.copy(out, n);
        out[n] = u'\0';
    }

    const Product* Find(LPCWSTR code) const
    {
        const std::u16string wanted(reinterpret_cast<const char16_t*>(code));
        for (const Product& p : m_products) {
            if (p.code == wanted)
                return &p;
        }
        return nullptr;
    }

    std::vector<Product> m_products;
    UINT m_endResult;
};

