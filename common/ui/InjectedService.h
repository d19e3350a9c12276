#pragma once
// A window uses the service it was given (a scripted double in tests) or, when
// none was given, one of its own that it keeps alive in `owned`.

#include <memory>
#include <utility>

namespace velmora {

template <typename Default, typename Interface, typename... Args>
Interface* injectedOr(Interface* injected, std::unique_ptr<Interface>& owned, Args&&... args) {
    if (injected) return injected;
    owned = std::make_unique<Default>(std::forward<Args>(args)...);
    return owned.get();
}

}  // namespace velmora
