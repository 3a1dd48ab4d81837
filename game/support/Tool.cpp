// Tool: building the digit tags through one shared buffer.
#include "game/support/Tool.h"

#include <stdexcept>

#include "engine/render/Camera.h"
#include "game/support/DebugHelper.h"

namespace {

// Turns a number into digit tags and a world point into screen coordinates. GetText splits the
// number with PrintDigits and appends one filled tag per digit to the shared buffer, so 120 gives
// the tags for 1, 2 and 0.
std::string& sb() {
    static std::string buffer;
    return buffer;
}

}  // namespace

std::string Tool::GetText(int num) {
    std::string& out = sb();
    out.clear();
    for (char d : PrintDigits(num))
        out += DebugHelper::Format(digit, {std::string(1, d)});
    return out;
}

std::string Tool::PrintDigits(int num) {
    if (num < 0) throw std::invalid_argument("Tool::PrintDigits needs a number >= 0");
    // The counting loop below would find no digits in 0.
    if (num == 0) return "0";
    int n = 0;
    for (int rest = num; rest > 0; rest /= 10)
        ++n;
    std::string digits(static_cast<std::size_t>(n), '0');
    // Filled from the right, since num % 10 yields the last digit first: 120 writes 0, 2, then 1.
    for (int i = n - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + num % 10);
        num /= 10;
    }
    return digits;
}

engine::Vector2 Tool::WorldToUIPoint(engine::Vector3 worldPos) {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) throw std::logic_error("WorldToUIPoint needs a main camera");
    const engine::Vector3 p = camera->WorldToScreenPoint(worldPos);
    return {p.x / static_cast<float>(camera->pixelWidth()) * 2 - 1,
            p.y / static_cast<float>(camera->pixelHeight()) * 2 - 1};
}
