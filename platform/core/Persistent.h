#pragma once
// The object base of the program: TObject (class name, virtual destructor) and
// TPersistent (Assign).

#include <string>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class name without namespaces, for messages ("TDBTvBroadcastItem").
    std::string ClassName() const;
};

class TPersistent : public TObject {
public:
    // Copies Source into this object. The base knows no source at all: it asks
    // Source to AssignTo this object, which refuses with EAssignError.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};
