/* A version section whose strings never end: a damaged block. */
__attribute__((section(".versioninfo"), used)) static const char damaged[3] = {'V', 'S', '_'};
