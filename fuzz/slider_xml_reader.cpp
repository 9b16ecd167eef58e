// libFuzzer target for the slider data reader. A refused document must say why; an accepted one
// must write again without error and read back as the same data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/progress/slider_data_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = progress::readSliderXml({reinterpret_cast<const char*>(data), size});
    if (!first.ok()) {
        if (first.error.empty()) __builtin_trap();
        return 0;
    }
    const auto written = progress::writeSliderXml(*first.data);
    if (!written.ok()) __builtin_trap();
    const auto again = progress::readSliderXml(written.bytes);
    if (!again.ok() || *again.data != *first.data) __builtin_trap();
    return 0;
}
