// The app: our activity over SDL's Java activity (SDL2's own Java sources, unpacked at build time,
// never kept in this tree), the game built by the project's own CMake for the phones' and the
// emulator's ABIs, and the tree's assets/ packed as the APK's assets/.
//   gradle assembleDebug     the debug APK (app/build/outputs/apk/debug)
//   gradle bundleRelease     the app bundle for the store (app/build/outputs/bundle/release)
// scripts/android.sh runs both and says what is missing when they cannot run.
plugins {
    id("com.android.application")
}

val repoRoot: File = rootProject.projectDir.parentFile
// Unpacked by scripts/android.sh: Debian's source packages of the versions the desktop build links
// (SDL2's C side, libpng, zlib's minizip) and SDL2's Java activity of that same version.
val depsSrc = File(repoRoot, "build/android-deps/src")
val sdlJavaRoot = File(depsSrc, "sdl2-java/android-project/app/src/main/java")

val unpackSources by tasks.registering(Exec::class) {
    description = "Unpacks the sources the native build and SDL's activity come from"
    workingDir = repoRoot
    commandLine("scripts/android.sh", "sources")
    outputs.dir(depsSrc)
    outputs.upToDateWhen {
        File(sdlJavaRoot, "org/libsdl/app/SDLActivity.java").isFile &&
            File(depsSrc, "sdl2/.origin").isFile && File(depsSrc, "libpng/.origin").isFile &&
            File(depsSrc, "zlib/.origin").isFile
    }
}

android {
    namespace = "com.plugboard.game"
    compileSdk = 35
    // The NDK the developer has (scripts/android.sh passes ANDROID_NDK_HOME); r27 or later, for
    // 16 KB pages.
    (providers.gradleProperty("plugboard.ndk").orNull ?: System.getenv("ANDROID_NDK_HOME"))
        ?.let { ndkPath = it }

    defaultConfig {
        applicationId = "com.plugboard.game"
        minSdk = 26
        targetSdk = 35
        versionCode = 1
        versionName = "0.1.0"
        // A store build's ad network: the class wrapping its library (AdNetwork.java); none
        // keeps the game's stand-in card.
        resValue("string", "ad_network_class",
            providers.gradleProperty("plugboard.adNetwork").orNull ?: "")

        ndk {
            abiFilters += listOf("arm64-v8a", "x86_64")
        }
        externalNativeBuild {
            cmake {
                arguments += listOf(
                    "-DPLUGBOARD_TESTS=OFF",
                    "-DPLUGBOARD_BENCH=OFF",
                    // A newer NDK's new warning must not stop a player's build (as ./play).
                    "-DPLUGBOARD_WERROR=OFF",
                    "-DPLUGBOARD_ANDROID_SOURCES=$depsSrc",
                    // SDL2 (its HID code is C++) and the game are two C++ libraries: one shared
                    // C++ runtime between them.
                    "-DANDROID_STL=c++_shared",
                    // Play requires 16 KB page alignment of every native library (Android 15).
                    "-DANDROID_SUPPORT_FLEXIBLE_PAGE_SIZES=ON",
                    "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,max-page-size=16384 -Wl,--gc-sections",
                    "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections",
                    // Floats that must match the desktop's (clang fuses multiply-adds otherwise).
                    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections -ffp-contract=off",
                )
                providers.gradleProperty("plugboard.privacyUrl").orNull
                    ?.let { arguments += "-DPLUGBOARD_PRIVACY_URL=$it" }
                providers.gradleProperty("plugboard.privacyContact").orNull
                    ?.let { arguments += "-DPLUGBOARD_PRIVACY_CONTACT=$it" }
                // The ad network's key comes as PLUGBOARD_AD_APP_KEY from the environment, which
                // the project's CMake reads itself; it is never written into a Gradle file.
                targets += listOf("main", "SDL2")
            }
        }
    }

    externalNativeBuild {
        cmake {
            path = File(repoRoot, "CMakeLists.txt")
            version = "3.22.1"
        }
    }

    sourceSets["main"].apply {
        java.srcDirs("src/main/java", sdlJavaRoot)
        assets.srcDirs(File(repoRoot, "assets"))
    }

    buildTypes {
        release {
            // SDL's activity is reached by name from native code; shrinking would strip it.
            isMinifyEnabled = false
            ndk {
                debugSymbolLevel = "SYMBOL_TABLE"
            }
        }
    }

    androidResources {
        // As scripts/pack_assets.py: images and sounds stored, so music streams straight from
        // the APK and images are read without inflating.
        noCompress += listOf("png", "wav")
    }

    packaging {
        // Native libraries stay uncompressed and page aligned in the APK, loaded in place.
        jniLibs.useLegacyPackaging = false
    }

    compileOptions {
        sourceCompatibility = JavaVersion.VERSION_17
        targetCompatibility = JavaVersion.VERSION_17
    }
}

tasks.named("preBuild") { dependsOn(unpackSources) }
tasks.configureEach {
    if (name.startsWith("configureCMake") || name.startsWith("buildCMake")) dependsOn(unpackSources)
}
