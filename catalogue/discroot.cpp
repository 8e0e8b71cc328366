/*
 * Normalises the disc root's path, keeping it as given when it cannot be made absolute, and splits
 * "/"-separated relative paths into step names.
 */
#include "catalogue/discroot.h"

#include <algorithm>

namespace catalogue {

namespace fs = std::filesystem;

fs::path DiscRoot::Normal(const fs::path& absolute)
{
    fs::path p = absolute.lexically_normal();
    // Drops a trailing separator: "/media/disc/" normalises to itself with an empty filename and
    // becomes "/media/disc". "/" has no relative path and stays as it is.
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return p;
}

DiscRoot::DiscRoot(const fs::path& root, BeneathMethod method)
{
    std::error_code ec;
    named_ = Normal(fs::absolute(root, ec));
    if (ec) named_ = root;
    method_ = method;
}

std::deque<std::string> DiscRoot::Steps(std::string_view relative)
{
    std::deque<std::string> names;
    size_t start = 0;
    // The "<=" yields a final step even after a trailing '/', so "a/" gives "a" and "", and ""
    // gives one empty step, which IsNoStep recognises.
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        names.emplace_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool DiscRoot::IsNoStep(const std::string& name)
{
    return name.empty() || name == ".";
}

bool DiscRoot::ResolvesInKernel() const
{
    return Hold().useKernel;
}

} // namespace catalogue
