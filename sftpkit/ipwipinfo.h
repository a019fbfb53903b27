#pragma once
// IP information component: the machine's network adapters as Windows lists
// them, read once when the component is created.
#include <vector>

#include "framework/component.h"
#include "framework/sysutils.h"

class TipwIPInfo : public TComponent {
public:
    explicit TipwIPInfo(TComponent* AOwner = nullptr);

    int AdapterCount() const { return static_cast<int>(adapters_.size()); }
    int AdapterIndex() const { return index_; }
    // Selects the adapter the Adapter* properties describe. Throws Exception
    // for an index outside 0..AdapterCount()-1.
    void SetAdapterIndex(int index);
    String AdapterDescription() const;
    // The adapter's first IPv4 address, else its first address of any kind,
    // else empty.
    String AdapterIPAddress() const;

private:
    struct Adapter {
        String description;
        String address;
    };
    const Adapter& Selected() const;
    void ReadAdapters();

    std::vector<Adapter> adapters_;
    int index_ = 0;
};
