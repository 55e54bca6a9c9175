#pragma once
// TTranRec: the fixed-layout transaction record that the kiosk software fills and hands to the
// store. It is exchanged in memory, so its layout is part of the interface and is checked at
// compile time below. Layout (little-endian, natural alignment, 208 bytes in all):
//
//   offset size field        type
//        0    4 Spare1       uint32
//        4    4 Spare2       int32
//        8    4 Spare3       int32
//       12    4 TranStatus   int32
//       16    4 ErrorCode    int32
//       20    4 DevId        int32
//       24    8 AmtReq       currency: int64 in units of 1/10000
//       32    8 AmtAuth      currency
//       40    8 CoinDisp     currency
//       48   32 CassDisp     int32[8], counts 1 to 8
//       80    5 TranCode     short text of 4: length byte, then 4 characters
//       85    5 Code2        short text of 4
//       90    5 Code3        short text of 4
//       95    1 (padding)
//       96    8 DateTime     double: days since 1899-12-30, fraction = time of day
//      104    8 IssuedDate   double
//      112   41 Track2       short text of 40
//      153   11 BankIdNbr    short text of 10
//      164   16 CardNbr      short text of 15
//      180    4 Spare4       int32
//      184    8 Spare5       uint64
//      192    8 CardAmt      currency
//      200    3 CardStatus   short text of 2
//      203    5 (padding)
//
// A short text holds its length in the first byte (never more than its room) and 8-bit
// characters after it; the bytes beyond the length are not significant.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/Currency.h"
#include "support/DateTime.h"

// A length byte followed by room for N 8-bit characters.
template <std::size_t N>
struct TShortString {
    static_assert(N <= 255, "the length must fit in one byte");

    std::uint8_t Length;
    char Chars[N];

    std::string str() const { return std::string(Chars, std::min<std::size_t>(Length, N)); }
    // Keeps the first N characters of the text.
    void assign(std::string_view text) {
        Length = static_cast<std::uint8_t>(std::min(text.size(), N));
        std::copy_n(text.data(), Length, Chars);
    }
};

struct TTranRec {
    std::uint32_t Spare1;
    std::int32_t Spare2;
    std::int32_t Spare3;
    std::int32_t TranStatus;
    std::int32_t ErrorCode;
    std::int32_t DevId;
    support::Currency AmtReq;
    support::Currency AmtAuth;
    support::Currency CoinDisp;
    std::int32_t CassDisp[8];  // CassDisp[0] is count 1
    TShortString<4> TranCode;
    TShortString<4> Code2;
    TShortString<4> Code3;
    support::TDateTime DateTime;
    support::TDateTime IssuedDate;
    TShortString<40> Track2;
    TShortString<10> BankIdNbr;
    TShortString<15> CardNbr;
    std::int32_t Spare4;
    std::uint64_t Spare5;
    support::Currency CardAmt;
    TShortString<2> CardStatus;
};

static_assert(sizeof(support::Currency) == 8 && alignof(support::Currency) == 8);
static_assert(std::is_standard_layout_v<TTranRec> && std::is_trivially_copyable_v<TTranRec>);
static_assert(offsetof(TTranRec, Spare1) == 0);
static_assert(offsetof(TTranRec, Spare2) == 4);
static_assert(offsetof(TTranRec, Spare3) == 8);
static_assert(offsetof(TTranRec, TranStatus) == 12);
static_assert(offsetof(TTranRec, ErrorCode) == 16);
static_assert(offsetof(TTranRec, DevId) == 20);
static_assert(offsetof(TTranRec, AmtReq) == 24);
static_assert(offsetof(TTranRec, AmtAuth) == 32);
static_assert(offsetof(TTranRec, CoinDisp) == 40);
static_assert(offsetof(TTranRec, CassDisp) == 48);
static_assert(offsetof(TTranRec, TranCode) == 80);
static_assert(offsetof(TTranRec, Code2) == 85);
static_assert(offsetof(TTranRec, Code3) == 90);
static_assert(offsetof(TTranRec, DateTime) == 96);
static_assert(offsetof(TTranRec, IssuedDate) == 104);
static_assert(offsetof(TTranRec, Track2) == 112);
static_assert(offsetof(TTranRec, BankIdNbr) == 153);
static_assert(offsetof(TTranRec, CardNbr) == 164);
static_assert(offsetof(TTranRec, Spare4) == 180);
static_assert(offsetof(TTranRec, Spare5) == 184);
static_assert(offsetof(TTranRec, CardAmt) == 192);
static_assert(offsetof(TTranRec, CardStatus) == 200);
static_assert(sizeof(TTranRec) == 208);
static_assert(alignof(TTranRec) == 8);

// The 6-character receipt number printed for a card: "0000000000" + CardNbr, the last
// 10 characters of that, and the first 6 of those ("12345" gives "000001").
std::string ReceiptNumber(const std::string& cardNbr);
