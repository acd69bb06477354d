(define (problem obp) (:domain ob) (:init (dummy)) (:goal (done)))
