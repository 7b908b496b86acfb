// Opening a link tile's address in the user's default web browser.
#pragma once

#include <string>

// Starts the desktop's opener ("xdg-open", looked up in PATH) with the address as its one
// argument, without a shell, and returns at once; the opener is never left as a zombie.
void openWebAddress(const std::string& address);
