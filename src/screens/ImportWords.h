#pragma once
// The words a person reads when a picture of their own cannot become a sketch: each import fault
// is an entry of the one string table (core/Strings.h), put together with its facts in the
// device's language at the moment the screen shows it.
#include <string>
#include <vector>

#include "core/Strings.h"
#include "import/Picture_Import.h"

class ImportJob;

namespace import_words {

// The table entry a fault is worded with.
TextId TextOf(picture_import::ImportFault fault);
// The fault worded with its facts.
std::string Words(picture_import::ImportFault fault, const std::vector<std::string>& facts);
std::string Words(const picture_import::ImportError& e);
// A finished job's refusal worded; empty when it was not refused.
std::string Words(const ImportJob& job);

}  // namespace import_words
