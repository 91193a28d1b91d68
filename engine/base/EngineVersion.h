#pragma once
// The engine layer's version text, for the log line a program writes at start.
namespace engine {
const char* engineVersion();
}
