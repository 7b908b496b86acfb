// How the stand-in application reaches the shared records and the temporary folder: each
// platform has its own form.
#pragma once

#include <cstddef>
#include <string>

// The folder of the preset files, with its trailing separator.
std::string tempFolder();

// The record of that name mapped read-write, or null when the plug-in has not made it.
unsigned char* mapRecord(const std::string& name, size_t size);
