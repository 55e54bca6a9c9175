#pragma once
// The substitution table of stored passwords: the character at position k (from 1) is the
// stored form of the clear character with code k + 31. Each printable ASCII character
// (codes 32 to 126) stands in it exactly once. A deployment that must read passwords stored
// by another installation replaces this table with that installation's one.

#include <array>
#include <string_view>

inline constexpr std::string_view PasswordTable =
    R"pw(o9ql,wag<"nc3Xbkx M]i!JS=L}FT8\pPH4#_Y/N%WRD&s|@Uj^OBE$7v'Z:VyGhd0mue-*2K?I1;.)C6A>Q[r`5{+z(~tf)pw";

inline constexpr char FirstPrintable = ' ';
inline constexpr char LastPrintable = '~';
inline constexpr char OutsideTableCode = 31;

constexpr bool IsPermutationOfPrintables(std::string_view table) {
    std::array<int, 128> seen{};
    for (char c : table) {
        if (c < FirstPrintable || c > LastPrintable || seen[static_cast<unsigned char>(c)]++ != 0) return false;
    }
    return table.size() == LastPrintable - FirstPrintable + 1;
}

static_assert(IsPermutationOfPrintables(PasswordTable), "PasswordTable must hold each printable character once");
