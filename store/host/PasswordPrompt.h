#pragma once

#include <string>

// The password from the environment variable NORVAK_PASSWORD, else asked on the terminal
// without echo; empty when neither is available.
std::string ReadHostPassword();
