/*
 * Works the forum's login page in two views. In the parsed snapshot, FindLoginForm locates the
 * fields by id and drops those of the wrong kind. In the request's live page, SubmitLogin fills
 * and submits them through selectors. IsLoggedIn tests a document for the logged-in navigation.
 * After a submission, ReadLoginAnswer reads the errMsg text and renders or clears the verification
 * picture, asking for a repoll while the picture is not drawn yet.
 */
#include "server/fetch/forms/LoginForm.h"

#include "server/fetch/forms/LivePage.h"
#include "server/parse/CParseHtml.h"

namespace {

const QString kLoginButtonValue = QStringLiteral("登录");
const QString kAnotherPictureText = QStringLiteral("换一张");

bool IsInput(const HtmlNode* element) {
    return element && element->HasTag("input");
}

// How the live page finds an element that the snapshot found: by its id when it has one.
QString SelectorOf(const HtmlNode* element, const QString& fallback) {
    const QString id = element ? element->Id() : QString();
    return id.isEmpty() ? fallback : SelectorForId(id);
}

} // namespace

bool IsLoggedIn(const DocumentPtr& document) {
    return document &&
           CParseHtml(document, QString()).GetElementById(QStringLiteral("top_nav_set"));
}

bool FindLoginForm(const DocumentPtr& document, LoginFormElements* form) {
    *form = LoginFormElements();
    if (!document)
        return false;
    form->document = document;
    const CParseHtml page(document, QString());
    form->userName = page.GetElementById(QStringLiteral("userName"));
    if (!IsInput(form->userName))
        form->userName = nullptr;
    // Unlike the other fields, the password is kept whatever its tag.
    form->password = page.GetElementById(QStringLiteral("password"));
    form->rememberFlag = page.GetElementById(QStringLiteral("rmflag"));
    if (!IsInput(form->rememberFlag))
        form->rememberFlag = nullptr;
    const HtmlNode* loginForm = page.GetElementById(QStringLiteral("loginForm"));
    form->loginButton = CParseHtml::FindButtonByValue(loginForm, kLoginButtonValue);
    form->verificationCode = page.GetElementById(QStringLiteral("vc"));
    if (!IsInput(form->verificationCode))
        form->verificationCode = nullptr;
    form->verificationPicture = page.GetElementById(QStringLiteral("imgCode"));
    if (!CParseHtml::IsImage(form->verificationPicture))
        form->verificationPicture = nullptr;
    form->anotherPictureLink = CParseHtml::FindAnchorByText(loginForm, kAnotherPictureText);
    // The verification code, picture and picture link are optional; only these four decide the
    // result.
    return form->userName && form->password && form->rememberFlag && form->loginButton;
}

bool SubmitLogin(const WebpageInfo& request, const LoginFormElements& form) {
    if (!request.Live || !form.userName || !form.password || !form.rememberFlag ||
        !form.loginButton)
        return false;
    LivePage& live = *request.Live;
    // Each step runs even when an earlier one failed: the call comes before `&& ok`, so every
    // field is attempted and ok collects any failure.
    bool ok = live.SetValue(SelectorOf(form.userName, SelectorForId(QStringLiteral("userName"))),
                            request.task.LoginUserName());
    ok = live.SetValue(SelectorOf(form.password, SelectorForId(QStringLiteral("password"))),
                       request.task.LoginPassword()) &&
         ok;
    if (form.verificationCode) {
        const QString code = request.task.LoginCode();
        // An empty login code is replaced by kEmptyCodeSubstitute, so the field is never submitted
        // blank.
        ok = live.SetValue(SelectorOf(form.verificationCode, SelectorForId(QStringLiteral("vc"))),
                           code.isEmpty() ? kEmptyCodeSubstitute : code) &&
             ok;
    }
    // The remember flag is always left unchecked.
    ok = live.SetChecked(SelectorOf(form.rememberFlag, SelectorForId(QStringLiteral("rmflag"))),
                         false) &&
         ok;
    // Fallback for a button without an id: any input under the loginForm element whose value is
    // kLoginButtonValue.
    const QString buttonSelector = SelectorForId(QStringLiteral("loginForm")) +
                                   QStringLiteral(" input[value=\"%1\"]").arg(kLoginButtonValue);
    // The click comes last, after every field is set; it is attempted even when a field failed,
    // but the result is then false.
    return live.Click(SelectorOf(form.loginButton, buttonSelector)) && ok;
}

bool ReadLoginAnswer(WebpageInfo& request, const DocumentPtr& document,
                     VerificationPictureStore& picture, QString* message, bool* busy) {
    const CParseHtml page(document, request.address);
    const HtmlNode* errMsg = page.GetElementById(QStringLiteral("errMsg"));
    // Without errMsg, `busy` is left untouched and only the parse-failure message is returned.
    if (!errMsg) {
        *message = kLoginParseFailedMessage;
        return false;
    }
    *message = CParseHtml::GetInnerText(errMsg);
    // This checks only that imgCode is present, not that it is an image as FindLoginForm requires.
    if (page.GetElementById(QStringLiteral("imgCode"))) {
        if (request.Live &&
            picture.Render(*request.Live, SelectorForId(QStringLiteral("imgCode")))) {
            request.RepollSeconds = 0;
        } else {
            // Not drawn yet: try again two seconds later, with no message meanwhile.
            request.RepollSeconds = 2;
            message->clear();
        }
    } else {
        picture.Clear();
    }
    *busy = true;
    return true;
}
