#ifndef VYX_INIT_HUX_H
#define VYX_INIT_HUX_H

// Start and end of the image library, and its description text.
void InitHux();
void EndHux();
const char* GetHuxVersion();

#endif
