#include "toolkit/prefs/pref_backend.h"

#include "platform/engine/system/preference_store.h"

namespace vrk {
namespace {

class EngineBackend final : public IPrefValueBackend {
public:
    bool hasKey(const std::string& name) const override { return preferences().hasKey(name); }
    std::string getString(const std::string& name, const std::string& defaultValue) const override {
        return preferences().getString(name, defaultValue);
    }
    void setString(const std::string& name, const std::string& value) override { preferences().setString(name, value); }
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override {
        return preferences().getInt(name, defaultValue);
    }
    void setInt(const std::string& name, std::int32_t value) override { preferences().setInt(name, value); }
    float getFloat(const std::string& name, float defaultValue) const override {
        return preferences().getFloat(name, defaultValue);
    }
    void setFloat(const std::string& name, float value) override { preferences().setFloat(name, value); }
    void save() override { preferences().save(); }
    void delete_(const std::string& name) override { preferences().deleteKey(name); }
};

} // namespace

const PrefBackendPtr& DevicePrefsBackend::instance() {
    static const PrefBackendPtr backend = std::make_shared<EngineBackend>();
    return backend;
}

} // namespace vrk
