#pragma once

/// Starts the program once more with its heap backed by large pages, where
/// the system gives them on request. Call first thing in main, before any
/// thread starts; returns (the program goes on as it is) when that is not
/// possible or already done.
void UseLargePages(char **argv);
