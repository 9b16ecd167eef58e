#pragma once
// A fresh folder of its own under the system's temporary folder (mkdtemp: unique per test, per
// process and per run), removed with everything in it when the helper goes.
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "vr-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
