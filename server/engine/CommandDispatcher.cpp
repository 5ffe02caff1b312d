/*
 * Decodes one received record and makes the ReaderRequests call its code names. Small-layout codes
 * read their three numbers from the record's first bytes. The three large-layout codes (follow,
 * login, reply) are served only when the full large size arrived. Codes that take no call return
 * false without logging.
 */
#include "server/engine/CommandDispatcher.h"

#include "common/Log.h"

bool CommandDispatcher::Dispatch(const LargeMessage& record, int size) const {
    const int code = record.Code();
    // Taken for every code, but only the small-layout cases use its a, b and c.
    const SmallMessage m = SmallOf(record);
    // Only the zero padding would be read as the request's texts.
    const bool large = size >= kLargeMessageSize;
    switch (code) {
    case CDTAppExit:
        requests_.Exit();
        return true;
    case CDTAddFocusWebpage: {
        if (!large)
            break;
        const auto add = FromLarge<AddFocusRequest>(record);
        requests_.Follow(add.address.Get(), add.label.Get());
        return true;
    }
    case CDTLogin: {
        if (!large)
            break;
        const auto login = FromLarge<LoginRequest>(record);
        requests_.Login(login.userName.Get(), login.password.Get(), login.verifyCode.Get());
        return true;
    }
    case CDTReply: {
        if (!large)
            break;
        const auto reply = FromLarge<ReplyRequest>(record);
        requests_.Reply(reply.focusPageNo.Get(), reply.text.Get());
        return true;
    }
    case CDTRefresh:
        requests_.Refresh(m.a);
        return true;
    case CDTUserSet:
        requests_.FetchChosenPage(m.a, m.b, m.c);
        return true;
    case CDTWriteLog:
        requests_.WriteLog();
        return true;
    case CDTReadNeedNext:
    // Both directions share the log line; the code then picks later or earlier pages.
    case CDTReadNeedLast:
        Log(CommandName(code) +
            QString::asprintf(" ulFocusIndex=%d ulBeginPageNO=%d ulEndPageNO=%d", m.a, m.b, m.c));
        if (code == CDTReadNeedNext)
            requests_.NeedLaterPages(m.a, m.b, m.c);
        else
            requests_.NeedEarlierPages(m.a, m.b, m.c);
        return true;
    case CDTReadWebpage:
        requests_.FetchThreadPictures(m.a);
        return true;
    case CDTReadPageNoRang:
        requests_.PrioritisePictures(m.a, m.b, m.c);
        return true;
    case CDTLoginCancel:
        requests_.CancelLogin();
        return true;
    default:
        // Unknown codes return silently because the channel has already logged them.
        return false;
    }
    // Reached only from the breaks of the three large-layout cases when the record was too short.
    Log(CommandName(code) + QStringLiteral(" in a record of %1 bytes ignored").arg(size), LogWarn);
    return false;
}
