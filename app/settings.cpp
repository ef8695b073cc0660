#include "app/settings.h"

#include <string.h>

SettingsState gSettings;

void ResetSettingsState(void) { memset(&gSettings, 0, sizeof gSettings); }

int ReadRecordInt(const unsigned char* record, int index)
{
    const unsigned char* p = record + 4 * index;
    unsigned int v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned int>(p[3]) << 24);
    return static_cast<int>(v);
}

void WriteRecordInt(unsigned char* record, int index, int value)
{
    unsigned int v = static_cast<unsigned int>(value);
    unsigned char* p = record + 4 * index;
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void CreateSettingsFolders(void) {}
void LoadWindowFile(void) {}
void LoadSettingsFile(void) {}
void SaveSettingsFiles(void) {}
