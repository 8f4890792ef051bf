#pragma once

// Haptic feedback. Desktop machines have none; the calls exist so that pages keep the moments
// at which a phone would give it.

namespace platform::haptics {

inline void selectionClick() {}
inline void lightImpact() {}
inline void mediumImpact() {}
inline void heavyImpact() {}

} // namespace platform::haptics
