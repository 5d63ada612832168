#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QPushButton;
class TextField;

// Sign-in form for managers and waiters, with "Remember Me" and the way to sign-up.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // Prepared: built ahead, hidden, while start-up still waits for the credential store; its
    // work (the saved credentials) begins when it is taken into use with start().
    enum class Start { Now, Prepared };
    explicit LoginScreen(QWidget *parent = nullptr, Start start = Start::Now);
    void start();

private:
    QCoro::Task<> _loadSavedCredentials();
    QCoro::Task<> _login();
    void _goToSignup();
    // While a login runs, "Login", Enter and the sign-up link are idle.
    void _setBusy(bool busy);

    TextField *m_email;
    TextField *m_password;
    QCheckBox *m_remember;
    QPushButton *m_loginButton;
    QPushButton *m_signupLink;
    bool m_busy = false;
    bool m_started = false;
};
