// Tool: digit sprite tags for rich-text labels, and the main camera's view of a world point.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

class Tool {
public:
    // The rich-text tag that shows digit image {0} of a label's sprite sheet.
    static constexpr std::string_view digit = "<sprite={0}>";

    // One tag per decimal digit of num (num >= 0), most significant first. The returned text is a
    // copy; the shared buffer behind it is reused by the next call.
    static std::string GetText(int num);

    // The main camera's projection of worldPos, mapped to -1..1 across the screen: the centre
    // gives (0, 0), the bottom-left corner (-1, -1). Throws std::logic_error without a camera.
    static engine::Vector2 WorldToUIPoint(engine::Vector3 worldPos);

private:
    // Decimal digits without a leading zero; 0 gives "0". Throws std::invalid_argument below 0.
    static std::string PrintDigits(int num);
};
