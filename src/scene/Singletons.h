#pragma once

namespace ebrin {

// Destroys every singleton of the core that holds state, so that the next use
// of each starts afresh (a second run in the same process, the next test).
// Those that use others go first: the cursor, the script engine, the stores
// of progress and comments, the stage's definitions and sound, then the
// localization service and the jewel wallet. The scenes must be gone already
// (they unregister from the wallet and the notification centre), and the
// engine's notification centre and settings store still there: the sound
// stops observing on its way out. Main thread only.
void destroyCoreSingletons();

}  // namespace ebrin
