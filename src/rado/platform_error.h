#ifndef RADO_PLATFORM_ERROR_H
#define RADO_PLATFORM_ERROR_H

#include <string>

// Error service: why a call of the other platform services failed.
namespace platform {

// The system's words for why the last failed platform call failed, such as
// "Permission denied". Read it at once after the call that reported the
// failure: any later call, a trace line included, may change it.
std::string lastErrorText();

}  // namespace platform

#endif
