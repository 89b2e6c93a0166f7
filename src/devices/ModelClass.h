#pragma once

#include "devices/ModelCatalogue.h"

#include <memory>

// Declares the class of one logger model. The class has no state of its own: it names the
// model (archives record the name) and answers from its catalogue row.
#define CORVANE_MODEL_CLASS(Name, Base)                                                          \
    class Name : public Base                                                                     \
    {                                                                                            \
    public:                                                                                      \
        static const ModelDescriptor &modelDescriptor()                                          \
        {                                                                                        \
            static const ModelDescriptor *const row = ModelCatalogue::find(u"" #Name);           \
            return *row;                                                                         \
        }                                                                                        \
        static int getVid() { return modelDescriptor().vid; }                                   \
        static int getPid() { return modelDescriptor().pid; }                                   \
        QString className() const override { return QStringLiteral(#Name); }                     \
        const ModelDescriptor *descriptor() const override { return &modelDescriptor(); }        \
                                                                                                 \
    protected:                                                                                   \
        std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<Name>(); } \
    };
