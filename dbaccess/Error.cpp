#include "dbaccess/Error.h"

#include "dbaccess/ErrorKinds.h"

namespace dbaccess {

Error::Error(const std::string& message, std::string sqlState, long nativeCode)
    : Error(message, sqlState, nativeCode, KindOf(ErrorCodes::Generic, sqlState, nativeCode)) {}

}  // namespace dbaccess
