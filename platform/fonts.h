#pragma once

// Where font files are added to and taken from the program's text layer.
// Without a registry installed the calls do nothing and answer false.

#include <string>

namespace platform {

class FontRegistry
{
public:
    virtual ~FontRegistry() = default;
    virtual bool AddFontFile(const std::string& path) = 0;
    virtual bool RemoveFontFile(const std::string& path) = 0;
};

namespace detail {
inline FontRegistry*& CurrentFontRegistry()
{
    static FontRegistry* registry = nullptr;
    return registry;
}
} // namespace detail

inline FontRegistry* GetFontRegistry()
{
    return detail::CurrentFontRegistry();
}

inline void SetFontRegistry(FontRegistry* registry)
{
    detail::CurrentFontRegistry() = registry;
}

inline bool AddFontResource(const std::string& path)
{
    FontRegistry* r = GetFontRegistry();
    return r && r->AddFontFile(path);
}

inline bool RemoveFontResource(const std::string& path)
{
    FontRegistry* r = GetFontRegistry();
    return r && r->RemoveFontFile(path);
}

} // namespace platform
