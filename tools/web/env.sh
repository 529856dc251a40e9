# Sourced by the web build's scripts: what Debian 12's emscripten needs to work out of the box.
# Its tools load Debian's node modules (acorn), which a node from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's node has fetch() built in, which the generated code mistakes for a browser's: programs
# run under node without it. CMake's try-run goes through the same emulator, or it records
# nonsense (a size_t of 9 bytes) and libjpeg-turbo stops.
web_node=(node --no-experimental-fetch)
web_emulator="$(command -v node);--no-experimental-fetch"
