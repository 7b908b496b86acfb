// Installing a downloaded LUT with its title and preset (its callers, the online steps and the LUT
// Manager, come later): the record's fields and the SaveParam value.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plugin/instance_record.h"
#include "plugin/lut_actions.h"

namespace {

// A record in plain memory, as the host's handle would hold it.
class Instance {
public:
    Instance() : memory_(new unsigned char[sizeof(PluginData)]) { data = constructRecord(memory_.get()); }
    ~Instance() { data->~PluginData(); }
    PluginData* data;

private:
    std::unique_ptr<unsigned char[]> memory_;
};

Lut tableOf(int n, float value) {
    std::shared_ptr<float[]> table(new float[4 * n * n * n]);
    for (int i = 0; i < 4 * n * n * n; ++i) table[i] = value;
    return Lut(table, n, 0.0f, 1.0f, "download");
}

TEST(ApplyLutOnline, TakesTheTableTitleAndPreset) {
    Instance instance;
    PluginData* data = instance.data;
    const Lut lut = tableOf(3, 0.5f);
    applyLutOnline(data, lut, "Folder/Film look", {9, 8, 7});
    EXPECT_TRUE(data->applyEnabled);
    EXPECT_STREQ(data->lutName, "Folder/Film look");
    EXPECT_EQ(data->lutNameLength, 16);
    EXPECT_EQ(data->presetSize, 3);
    EXPECT_EQ(data->preset, (std::vector<unsigned char>{9, 8, 7}));
    EXPECT_EQ(data->lut.getData(), lut.getData()) << "the table is shared, not copied";
    EXPECT_EQ(data->lut.getTable().use_count(), 2);  // the caller's and the instance's
}

TEST(ApplyLutOnline, EmptyDownloadKeepsThePreviousTableAndTakesTitleAndEmptyPreset) {
    Instance instance;
    PluginData* data = instance.data;
    applyLutOnline(data, tableOf(2, 0.25f), "first", {1, 2});
    const float* table = data->lut.getData();
    applyLutOnline(data, Lut(), "second", {});
    EXPECT_EQ(data->lut.getData(), table);
    EXPECT_STREQ(data->lutName, "second");
    EXPECT_EQ(data->presetSize, 0);
    EXPECT_TRUE(data->preset.empty());
    EXPECT_TRUE(data->applyEnabled);
}

TEST(ApplyLutOnline, SaveParamValueReceivesTheRecordWithItsChangeFlag) {
    Instance instance;
    PluginData* data = instance.data;
    // A host value: a handle to a Lut record.
    alignas(Lut) unsigned char storage[sizeof(Lut)];
    void* master = new (storage) Lut();
    PF_ParamDef saveParam{};
    saveParam.u.arb_d.value = reinterpret_cast<PF_Handle>(&master);
    data->saveParam = &saveParam;

    applyLutOnline(data, Lut(), "nothing", {});
    EXPECT_EQ(saveParam.uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(static_cast<Lut*>(master)->getDimSize(), 0);

    saveParam.uu.change_flags = 0;
    const Lut lut = tableOf(4, 1.0f);
    applyLutOnline(data, lut, "four", {});
    EXPECT_EQ(saveParam.uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(static_cast<Lut*>(master)->getDimSize(), 4);
    EXPECT_EQ(static_cast<Lut*>(master)->getData(), lut.getData());
    static_cast<Lut*>(master)->~Lut();
}

}  // namespace
