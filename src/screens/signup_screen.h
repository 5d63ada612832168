#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;
class TextField;

// Registers a new restaurant with its first user, then returns to the login screen.
class SignupScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SignupScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<> _submit();

    TextField *m_name;
    TextField *m_email;
    TextField *m_phone;
    TextField *m_password;
    TextField *m_confirm;
    TextField *m_restaurantName;
    TextField *m_location;
    TextField *m_reviewLink;
    QPushButton *m_submitButton;
    bool m_busy = false; // a sign-up request is running; "Sign Up" is idle
};
