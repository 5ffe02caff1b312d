// Linked into every program of the ThreadSanitizer tree only.
//
// Qt is not built with ThreadSanitizer, and the locks that hand a queued call from one thread
// to another (the post-event list's mutex, a futex inside QtCore) are invisible to it: every
// value a queued call carries would be reported as a race. These definitions stand in front
// of Qt's own and tell the sanitizer what Qt guarantees: whatever a thread did before posting
// a call or emitting a signal happens before the receiver handles it. One sync point stands
// for every queue, which can hide a race between two threads that both talk through Qt, but
// never reports one that is not there.
#include <QObject>

#include <dlfcn.h>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

char qtQueues;

template <typename Function> Function Next(const char* mangledName) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, mangledName));
}

// Called by QtCore on the receiving thread before each event is delivered.
bool BeforeDelivery(void**) {
    __tsan_acquire(&qtQueues);
    __tsan_release(&qtQueues);
    return false; // deliver as usual
}

const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, BeforeDelivery);

// Wraps the call an invokeMethod hands over, so what the call does (on whichever thread runs
// it) happens before the caller goes on from a blocking call, or anyone's next queued call.
class SyncedCall : public QtPrivate::QSlotObjectBase {
public:
    explicit SyncedCall(QtPrivate::QSlotObjectBase* inner)
        : QSlotObjectBase(&Impl), inner_(inner) {}

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret) {
        auto* call = static_cast<SyncedCall*>(self);
        switch (which) {
        case Destroy:
            call->inner_->destroyIfLastRef();
            delete call;
            break;
        case Call:
            __tsan_acquire(&qtQueues); // before reading the wrapper its caller wrote
            call->inner_->call(receiver, args);
            __tsan_release(&qtQueues);
            break;
        default:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* inner_;
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
    using Real = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    QtPrivate::QSlotObjectBase* synced = slot ? new SyncedCall(slot) : slot;
    __tsan_release(&qtQueues);
    const bool invoked = Next<Real>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14"
        "ConnectionTypeEPv")(object, synced, type, ret);
    __tsan_acquire(&qtQueues);
    return invoked;
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex,
                           void** argv) {
    using Real = void (*)(QObject*, const QMetaObject*, int, void**);
    __tsan_release(&qtQueues);
    Next<Real>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv")(sender, meta, localSignalIndex, argv);
    __tsan_acquire(&qtQueues);
}

void QMetaObject::activate(QObject* sender, int signalOffset, int localSignalIndex, void** argv) {
    using Real = void (*)(QObject*, int, int, void**);
    __tsan_release(&qtQueues);
    Next<Real>("_ZN11QMetaObject8activateEP7QObjectiiPPv")(sender, signalOffset, localSignalIndex,
                                                           argv);
    __tsan_acquire(&qtQueues);
}

void QMetaObject::activate(QObject* sender, int signalIndex, void** argv) {
    using Real = void (*)(QObject*, int, void**);
    __tsan_release(&qtQueues);
    Next<Real>("_ZN11QMetaObject8activateEP7QObjectiPPv")(sender, signalIndex, argv);
    __tsan_acquire(&qtQueues);
}
