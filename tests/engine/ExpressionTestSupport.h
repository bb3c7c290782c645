#pragma once
#include "model/ExpressionProgram.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrune::dsp::expression_test {

inline std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (std::string_view part : parts)
        s += part;
    return s;
}

// Every byte zero: the empty default program that a refused text leaves.
inline bool IsAllZero(const ExpressionProgram& program)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&program);
    for (std::size_t i = 0; i < sizeof program; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace kestrune::dsp::expression_test
