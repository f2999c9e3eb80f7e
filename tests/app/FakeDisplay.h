#pragma once
// A display that records what is asked of it and fails where a test says.

#include "platform/Display.h"
#include "platform/PostedEvents.h"

#include <string>
#include <vector>

struct FakeDisplay final : platform::Display {
    // Each flag fails one step; noWindowSystem fails openSession too and also answers
    // lacksWindowSystem, so a caller can tell the two failures apart.
    struct Failures {
        bool session = false, noWindowSystem = false, mode = false, window = false, context = false;
        bool releaseContext = false, releaseWindow = false, closeSession = false;
    };

    FakeDisplay(std::vector<std::string>& log, Failures failures) : log(log), fail(failures) {}

    bool openSession() override { return step("openSession", !fail.session && !fail.noWindowSystem); }
    bool lacksWindowSystem() const override { return fail.noWindowSystem; }
    bool closeSession() override { return step("closeSession", !fail.closeSession); }
    bool changeMode(int, int, int) override { return step("changeMode", !fail.mode); }
    void restoreMode() override { log.push_back("restoreMode"); }
    void showCursor(bool visible) override { log.push_back(visible ? "showCursor" : "hideCursor"); }
    bool createWindow(const char*, int, int, bool fullscreen) override
    {
        // Remembered so that createContext can refuse when the last createWindow failed or was
        // never called.
        hasWindow = step(fullscreen ? "createWindow fullscreen" : "createWindow windowed", !fail.window);
        return hasWindow;
    }
    bool destroyWindow() override { return step("destroyWindow", !fail.releaseWindow); }
    // Like a real one: no context without a window.
    bool createContext() override { return step("createContext", hasWindow && !fail.context); }
    bool destroyContext() override { return step("destroyContext", !fail.releaseContext); }
    void show() override { log.push_back("show"); }
    void swap() override {}
    void setTitle(const char* title) override { log.push_back(std::string("setTitle ") + title); }
    bool takeEvent(platform::DisplayEvent& event) override { return posted.take(event); }
    void postEvent(const platform::DisplayEvent& event) override { posted.post(event); }
    void* procAddress(const char*) override { return nullptr; }
    const char* windowSystemExtensions() override { return nullptr; }
    bool readPixels(std::uint8_t*, int, int) override { return false; }

    // The name is logged before the result is returned, so a failing call still shows up in the
    // log.
    bool step(const char* name, bool result)
    {
        log.push_back(name);
        return result;
    }

    // A reference: the test's log must outlive the display.
    std::vector<std::string>& log;
    Failures fail;
    bool hasWindow = false;
    platform::PostedEvents posted;
};
