#pragma once

// Opens the local store of the run before the first window and closes it when the
// application quits. When the store cannot be opened the user is told which file and why,
// and false is returned: without the store nothing could be saved or audited.
bool openLocalStoreForRun();
