// The editor in a real SDL2 window.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showState);

int main(void) {
    return WinMain(nullptr, nullptr, nullptr, 0);
}
