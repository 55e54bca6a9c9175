#pragma once
// How norvak-host connects the store: from a settings file exactly as the kiosk does, or to a
// data source named on the command line with the user and password given there.

#include <string>

#include "store/host/HostOptions.h"

class TNorvakDB;

namespace store {

class ErrorLines;

// Connects the store's connection and returns the data source's name. Throws an exception
// that carries the reason when it cannot connect.
std::string ConnectStore(TNorvakDB& store, const HostOptions& options, ErrorLines& errors);

}  // namespace store
