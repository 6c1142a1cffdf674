#pragma once

namespace platform {
class Object;
}

namespace pomtik {
class ParentalControlManager;
}

namespace pomtik::scenes {

// The gate before what only a parent may do: the instruction, the three words
// with their tapped look, a keypad of 1 to 9 and a close button, over
// everything else on `host`. Each use builds a fresh one.
ParentalControlManager* makeParentalGate(platform::Object* host);

}  // namespace pomtik::scenes
