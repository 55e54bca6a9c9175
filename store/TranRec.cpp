/*
 * Derives the six-character printed receipt number from a card number.
 */
#include "store/TranRec.h"

std::string ReceiptNumber(const std::string& cardNbr) {
    const std::string padded = "0000000000" + cardNbr;
    return padded.substr(padded.size() - 10, 6);
}
