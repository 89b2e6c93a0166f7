#pragma once

// Puts the real collaborators of the areas that provide them into ShellServices::shared(),
// in place of the stand-ins. The program calls it once at start-up, before launching;
// tests that drive the whole window may call it too.
void installRealServices();
