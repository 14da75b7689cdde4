#pragma once
// Runs the real heartline executable as a separate process, with its
// runtime, configuration and data homes in a test's folder.

#include <string>
#include <vector>

#include "support/TestSupport.h"

/// Runs heartline with args in the folder home; its standard error lands in errors (when
/// given). env holds extra "NAME=value" settings. A run that has not ended
/// after timeoutSeconds is killed and gives −1, as does any other death by
/// a signal.
int RunHeartline(const std::vector<std::string>& args, const TempDir& home, std::string* errors = nullptr,
                 const std::vector<std::string>& env = {}, unsigned timeoutSeconds = 40);
