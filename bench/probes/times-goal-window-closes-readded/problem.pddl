(define (problem p9b) (:domain til9b) (:init (at 3 (f)) (at 6 (not (f)))) (:goal (and (f))))
