// What the message pump shows its tests and nothing else reads.
#pragma once

// Whether a leave notification has been asked for and not yet arrived.
bool IsMouseLeaveArmed();
