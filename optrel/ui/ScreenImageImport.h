#pragma once
#include <string>
namespace velmora::optrel {
// Prepares `picture` as the work image at `work`; the empty text on success,
// otherwise why it failed.
inline std::string prepareWorkImage(const std::string& picture, const std::string& work) {
    (void)picture, (void)work;
    return "not yet available";
}
}  // namespace velmora::optrel
