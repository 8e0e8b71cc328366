#include "catalogue/discroot.h"

namespace catalogue {

namespace fs = std::filesystem;

fs::path DiscRoot::Normal(const fs::path& absolute)
{
    fs::path p = absolute.lexically_normal();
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

bool DiscRoot::ResolvesInKernel() const
{
    return Hold().useKernel;
}

} // namespace catalogue
