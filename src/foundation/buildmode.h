#pragma once
// The three programs share one engine; the few places where they differ ask this value,
// chosen once at start, so one test program can exercise every variant.

enum class buildmode { client, server, editor };
