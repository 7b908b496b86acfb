// Opening a file that came from outside for reading. The one place where the platforms differ in
// how a path becomes an open file (the Windows build opens UTF-8 paths by their UTF-16 name).
#pragma once

#include <string>

// Opens path for reading, following links, when it names a regular file; a folder, FIFO, device
// or socket is refused without blocking. Returns the descriptor and sets size to the bytes the file
// held when it was opened; -1 on any failure.
int openRegularFile(const std::string& path, unsigned long long& size);
