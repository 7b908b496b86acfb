// A private folder for one test, one fixture or one benchmark run.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder (TMPDIR, else /tmp), named after prefix and
// removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "kolvane-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
