#pragma once
// The speech engine dialog (engine, speed, pitch and volume applied at
// once, a test phrase kept on OK) and the "Fields to speech" dialog.

class QWidget;

namespace quenby {

class TSpeechOptions;

void ShowEngineDialog(TSpeechOptions& options, QWidget* owner = nullptr);
void ShowFieldsToSpeechDialog(TSpeechOptions& options, QWidget* owner = nullptr);

}  // namespace quenby
