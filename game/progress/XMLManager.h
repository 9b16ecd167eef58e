#pragma once
// Keeps the slider data and its XML file (slider_data_xml.h). Before its first frame it writes the
// list set in the scene to the file and reads it back; a failed write ends that step, so the list
// stays as the scene set it. A failure of either is logged and leaves itemDB as it was.
//
// The file lives under the persistent data folder (the install's own folder is read-only on phones
// and in system installs), in "StreamingAssets/Xml", created when missing, and is replaced
// atomically: a kill mid-write leaves the old file or the new one.
//
// The first manager created is `instance` for as long as it lives.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/progress/ItemDataBase.h"

class XMLManager : public engine::Behaviour {
public:
    static engine::Ref<XMLManager> instance;

    // Scene setting: the items to show.
    ItemDataBase itemDB;

    // The persistent data folder followed by "/StreamingAssets/Xml/SliderData.xml"; "" when the
    // device names no such folder.
    std::string XmlFilePath() const;

    // Writes itemDB to the file; false (logged) when it could not.
    bool SaveDataToXmlFile();
    // Replaces itemDB with the list in the file; false (logged, itemDB kept) when it could not.
    bool LoadDataFromXmlFile();

protected:
    void awake() override;
    void start() override;
};
